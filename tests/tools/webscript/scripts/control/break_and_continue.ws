for i := 1 to 6 do begin
  if i = 2 then continue;
  if i = 5 then break;
  Send(i)
end
// out: '134'
