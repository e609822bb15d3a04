begin
  Send('a');
  begin end;
  ;;
  if true then begin Send('b') end else Send('x')
end;
const c = 'c';
Send(c)
// out: 'abc'
