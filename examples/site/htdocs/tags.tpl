<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<#SET title=Template+tags site=Tarvel n=2 angle=180>
<title><#title> - <#site></title>
<style>
  body { font-family: sans-serif; margin: 2em auto; max-width: 46em; color: #222; }
  table { border-collapse: collapse; margin-bottom: 1.5em; }
  td, th { border: 1px solid #bbb; padding: 0.3em 0.8em; text-align: left; }
  code { background: #f2f2f2; }
  pre { background: #f7f7f7; padding: 0.8em; border: 1px solid #ddd; }
</style>
</head>
<body>
<h1><#title></h1>
<p>This page is a template. The server replaced every <code>&lt;#...&gt;</code> tag in it
while sending it; the left column shows the tag, the right one what it became.</p>

<h2>Date and time</h2>
<table>
<tr><th>Tag</th><th>Result</th></tr>
<tr><td><code>&lt;#DATE&gt;</code></td><td><#DATE></td></tr>
<tr><td><code>&lt;#TIME&gt;</code></td><td><#TIME></td></tr>
<tr><td><code>&lt;#NOW&gt;</code></td><td><#NOW></td></tr>
<tr><td><code>&lt;#DAY&gt;</code></td><td><#DAY></td></tr>
</table>

<h2>Variables</h2>
<#NEWVAR NAME=greeting VALUE="Hello, world">
<#NEWVAR NAME=who VALUE=visitor>
<#NEWVAR NAME=target VALUE=NAME=greeting>
<table>
<tr><th>Tag</th><th>Result</th></tr>
<tr><td><code>&lt;#GETVAR NAME=greeting&gt;</code></td><td><#GETVAR NAME=greeting></td></tr>
<tr><td><code>&lt;#greeting&gt;</code></td><td><#greeting></td></tr>
<tr><td><code>&lt;#UpperCase VALUE=:who&gt;</code></td><td><#UpperCase VALUE=:who></td></tr>
<tr><td><code>&lt;#GETVAR #target#&gt;</code></td><td><#GETVAR #target#></td></tr>
<tr><td><code>&lt;#site&gt;</code></td><td><#site></td></tr>
</table>

<h2>Arithmetic</h2>
<table>
<tr><th>Tag</th><th>Result</th></tr>
<tr><td><code>&lt;#SQRT VALUE=:n&gt;</code></td><td><#SQRT VALUE=:n></td></tr>
<tr><td><code>&lt;#SQR VALUE=12&gt;</code></td><td><#SQR VALUE=12></td></tr>
<tr><td><code>&lt;#SIN VALUE=1&gt;</code></td><td><#SIN VALUE=1></td></tr>
<tr><td><code>&lt;#DegToRad VALUE=:angle&gt;</code></td><td><#DegToRad VALUE=:angle></td></tr>
<tr><td><code>&lt;#RadToDeg VALUE=1&gt;</code></td><td><#RadToDeg VALUE=1></td></tr>
<tr><td><code>&lt;#Log2 VALUE=1024&gt;</code></td><td><#Log2 VALUE=1024></td></tr>
<tr><td><code>&lt;#ArcTanH VALUE=1&gt;</code></td><td><#ArcTanH VALUE=1></td></tr>
</table>

<h2>An included file</h2>
<p><code>&lt;#INCLUDE NAME=htdocs/inc/footer.inc&gt;</code>, read relative to the server's
current folder and inserted as it is:</p>
<pre><#INCLUDE NAME=htdocs/inc/footer.inc></pre>
</body>
</html>
