def main():
    total = 0
    for i in range(1, 300001):
        line = "row " + str(i) + ": " + str((i * 7) % 1000) + ";"
        total += len(line)
    print(total, end="")


main()
