from math import sqrt


def main():
    s = 0.0
    for i in range(1, 5000001):
        s += sqrt(i)
    print(int(s / 1000), end="")


main()
