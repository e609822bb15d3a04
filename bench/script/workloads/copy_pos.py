def main():
    s = "the quick brown fox jumps over the lazy dog"
    n = 0
    for i in range(1, 1000001):
        k = i % 40
        w = s[k:k + 3]
        n += w.find("o") + 1
    print(n, end="")


main()
