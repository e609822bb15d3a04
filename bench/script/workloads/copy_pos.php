<?php
$s = "the quick brown fox jumps over the lazy dog";
$n = 0;
for ($i = 1; $i <= 1000000; $i++) {
  $w = substr($s, $i % 40, 3);
  $p = strpos($w, "o");
  $n += $p === false ? 0 : $p + 1;
}
echo $n;
