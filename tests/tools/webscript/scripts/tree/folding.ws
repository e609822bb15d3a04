// args: --dump-tree
x := 2 + 3 * 4;
y := -(2) + -x;
b := 'a' < 'b';
s := 'a' + #13#10
// out: 'SCRIPT(SET(X, 14), SET(Y, +(-2, ~(X))), SET(B, TRUE), SET(S, ''a''#13#10))'#10
