<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Tag benchmark</title></head>
<body>
<table>
<tr class="row0"><td>Row  1</td><td><#SET title=Benchmark+page x=7 n=2></td><td>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam.</td></tr>
<tr class="row1"><td>Row  2</td><td><#NEWVAR NAME=who VALUE=visitor></td><td>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam.</td></tr>
<tr class="row0"><td>Row  3</td><td><#DATE></td><td>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam.</td></tr>
<tr class="row1"><td>Row  4</td><td><#TIME></td><td>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam.</td></tr>
<tr class="row0"><td>Row  5</td><td><#NOW></td><td>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam.</td></tr>
<tr class="row1"><td>Row  6</td><td><#DAY></td><td>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam.</td></tr>
<tr class="row0"><td>Row  7</td><td><#title></td><td>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam.</td></tr>
<tr class="row1"><td>Row  8</td><td><#GETVAR NAME=who></td><td>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam.</td></tr>
<tr class="row0"><td>Row  9</td><td><#UpperCase VALUE=:who></td><td>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam.</td></tr>
<tr class="row1"><td>Row 10</td><td><#LowerCase VALUE=MiXeD></td><td>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam.</td></tr>
<tr class="row0"><td>Row 11</td><td><#SQRT VALUE=2></td><td>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam.</td></tr>
<tr class="row1"><td>Row 12</td><td><#SQR VALUE=12></td><td>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam.</td></tr>
<tr class="row0"><td>Row 13</td><td><#SIN VALUE=1></td><td>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam.</td></tr>
<tr class="row1"><td>Row 14</td><td><#COS VALUE=:x></td><td>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam.</td></tr>
<tr class="row0"><td>Row 15</td><td><#TAN VALUE=1></td><td>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam.</td></tr>
<tr class="row1"><td>Row 16</td><td><#DegToRad VALUE=180></td><td>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam.</td></tr>
<tr class="row0"><td>Row 17</td><td><#RadToDeg VALUE=1></td><td>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam.</td></tr>
<tr class="row1"><td>Row 18</td><td><#Log2 VALUE=1024></td><td>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam.</td></tr>
<tr class="row0"><td>Row 19</td><td><#Log10 VALUE=1000></td><td>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam.</td></tr>
<tr class="row1"><td>Row 20</td><td><#LnXP1 VALUE=:n></td><td>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam.</td></tr>
<tr class="row0"><td>Row 21</td><td><#CosH VALUE=1></td><td>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam.</td></tr>
<tr class="row1"><td>Row 22</td><td><#SinH VALUE=1></td><td>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam.</td></tr>
<tr class="row0"><td>Row 23</td><td><#TanH VALUE=1></td><td>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam.</td></tr>
<tr class="row1"><td>Row 24</td><td><#ArcCosH VALUE=2></td><td>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam.</td></tr>
<tr class="row0"><td>Row 25</td><td><#ArcTanH VALUE=1></td><td>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam.</td></tr>
<tr class="row1"><td>Row 26</td><td><#Ceil VALUE=7></td><td>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam.</td></tr>
<tr class="row0"><td>Row 27</td><td><#Floor VALUE=-3></td><td>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam.</td></tr>
<tr class="row1"><td>Row 28</td><td><#ARCCOS VALUE=0></td><td>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam.</td></tr>
<tr class="row0"><td>Row 29</td><td><#ARCSIN VALUE=1></td><td>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam.</td></tr>
<tr class="row1"><td>Row 30</td><td><#COTAN VALUE=1></td><td>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam.</td></tr>
<tr class="row0"><td>Row 31</td><td><#GradToRad VALUE=200></td><td>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam.</td></tr>
<tr class="row1"><td>Row 32</td><td><#RadToGrad VALUE=1></td><td>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam.</td></tr>
<tr class="row0"><td>Row 33</td><td><#CycleToRad VALUE=1></td><td>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam.</td></tr>
<tr class="row1"><td>Row 34</td><td><#RadToCycle VALUE=1></td><td>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam.</td></tr>
<tr class="row0"><td>Row 35</td><td><#GETVAR NAME=:who></td><td>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam.</td></tr>
<tr class="row1"><td>Row 36</td><td><#x></td><td>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam.</td></tr>
<tr class="row0"><td>Row 37</td><td><#n></td><td>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam.</td></tr>
<tr class="row1"><td>Row 38</td><td><#nosuch></td><td>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam.</td></tr>
<tr class="row0"><td>Row 39</td><td><#IF anything></td><td>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam.</td></tr>
<tr class="row1"><td>Row 40</td><td><#UpperCase VALUE="two words"></td><td>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam.</td></tr>
<tr class="row0"><td>Row 41</td><td><#SQRT VALUE=$10></td><td>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam.</td></tr>
<tr class="row1"><td>Row 42</td><td><#SQR VALUE=0x10></td><td>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam.</td></tr>
<tr class="row0"><td>Row 43</td><td><#SIN VALUE=355></td><td>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam.</td></tr>
<tr class="row1"><td>Row 44</td><td><#Log2 VALUE=3></td><td>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam.</td></tr>
<tr class="row0"><td>Row 45</td><td><#GETVAR NAME=title></td><td>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam.</td></tr>
<tr class="row1"><td>Row 46</td><td><#DATE></td><td>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam.</td></tr>
<tr class="row0"><td>Row 47</td><td><#TIME></td><td>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam.</td></tr>
<tr class="row1"><td>Row 48</td><td><#DAY></td><td>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam.</td></tr>
<tr class="row0"><td>Row 49</td><td><#SQRT VALUE=:x></td><td>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam.</td></tr>
<tr class="row1"><td>Row 50</td><td><#title></td><td>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam.</td></tr>
</table>
</body>
</html>
