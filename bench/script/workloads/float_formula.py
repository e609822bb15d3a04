def main():
    s = 0.0
    for i in range(1, 3000001):
        x = i * 0.001
        s += (x * x - 2.5 * x + 1.0) / (1.0 + x)
    print(int(s / 1000), end="")


main()
