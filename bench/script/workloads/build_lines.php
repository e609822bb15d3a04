<?php
$total = 0;
for ($i = 1; $i <= 300000; $i++) {
  $line = "row " . strval($i) . ": " . strval(($i * 7) % 1000) . ";";
  $total += strlen($line);
}
echo $total;
