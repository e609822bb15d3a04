def main():
    n = 0
    for i in range(1, 3001):
        for j in range(1, 3001):
            if (i * j) % 7 == 0:
                n += 1
    print(n, end="")


main()
