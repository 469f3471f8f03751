#pragma once
// Picture proportions and fitting. An oriented ratio describes a rectangle by one signed number:
// -(h/w) when it is wider than high (landscape), otherwise w/h; 0 when both sides are not positive.

double OrientedRatio(double height, double width);
// Width and height of the largest picture of oriented ratio Ratio that fits in the box.
double FitWidth(double boxHeight, double boxWidth, double ratio);
double FitHeight(double boxHeight, double boxWidth, double ratio);
