def main():
    x = 0
    while x < 20000000:
        x = x + 1
    print(x, end="")


main()
