<?php
$a = array_fill(0, 1000, array_fill(0, 1000, 0));
for ($i = 0; $i < 1000; $i++)
  for ($j = 0; $j < 1000; $j++)
    $a[$i][$j] = ($i * $j) % 10;
$s = 0;
for ($i = 0; $i < 1000; $i++)
  for ($j = 0; $j < 1000; $j++)
    $s += $a[$i][$j];
echo $s;
