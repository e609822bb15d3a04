<?php
$s = 0.0;
for ($i = 1; $i <= 5000000; $i++) $s += sqrt($i);
echo (int)($s / 1000);
