<%
// args: --mode asp --dump-tree
// out: 'SCRIPT(SEND(''''), SCRIPT(), SEND(''A''), IF(X, SEND(''B''), SEND(''C'')), SCRIPT(), SEND(''D''#10#13#10))'#10
; %>A<% if x then %>B<% else %>C<% ; %>D
