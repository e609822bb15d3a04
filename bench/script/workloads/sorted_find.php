<?php
// a sorted array with binary search
function find(array $t, string $s, int &$p): bool {
  $lo = 0; $hi = count($t) - 1;
  while ($lo <= $hi) {
    $mid = ($lo + $hi) >> 1;
    $c = strcmp($t[$mid], $s);
    if ($c < 0) $lo = $mid + 1;
    elseif ($c > 0) $hi = $mid - 1;
    else { $p = $mid; return true; }
  }
  $p = $lo;
  return false;
}

$t = [];
$p = 0;
for ($i = 0; $i < 100000; $i++) {
  $s = "k" . (($i * 7919) % 100000);
  if (!find($t, $s, $p)) array_splice($t, $p, 0, [$s]);
}
$n = 0;
for ($i = 0; $i < 100000; $i++) {
  if (find($t, "k" . $i, $p)) $n++;
}
echo count($t), " ", $n;
