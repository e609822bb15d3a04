<!--
// args: --mode comment
// out: '<b>yes</b>'#10#13#10
/--><b><!--= 'yes' /--></b>
