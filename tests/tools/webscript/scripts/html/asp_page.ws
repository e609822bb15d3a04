<%
// args: --mode asp
// out: '<ul><li>1</li><li>2</li></ul>'#10'<p>it''s 3</p>'#10#13#10
%><ul><% for i := 1 to 2 do begin %><li><%= i %></li><% end %></ul>
<p>it's <%= 1 + 2 %></p>
