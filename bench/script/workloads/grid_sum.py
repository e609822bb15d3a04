def main():
    g = [[(i + j) % 7 for j in range(500)] for i in range(500)]
    for k in range(4):
        for i in range(1, 499):
            for j in range(1, 499):
                g[i][j] = (g[i - 1][j] + g[i + 1][j] + g[i][j - 1] + g[i][j + 1]) % 100
    s = 0
    for i in range(500):
        for j in range(500):
            s += g[i][j]
    print(s, end="")


main()
