<?php
$n = 0;
for ($i = 1; $i <= 3000; $i++)
  for ($j = 1; $j <= 3000; $j++)
    if (($i * $j) % 7 == 0) $n++;
echo $n;
