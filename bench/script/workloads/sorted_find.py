import bisect


def main():
    lines = []
    for i in range(100000):
        s = "k" + str((i * 7919) % 100000)
        p = bisect.bisect_left(lines, s)
        if p == len(lines) or lines[p] != s:
            lines.insert(p, s)
    n = 0
    for i in range(100000):
        s = "k" + str(i)
        p = bisect.bisect_left(lines, s)
        if p < len(lines) and lines[p] == s:
            n += 1
    print(len(lines), n, end="")


main()
