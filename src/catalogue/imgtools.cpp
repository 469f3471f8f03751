/*
 * Reduces a rectangle to one signed number and fits a picture of that shape into a box.
 */
#include "catalogue/imgtools.h"

double OrientedRatio(double height, double width)
{
    if (width > height)
        return -(height / width);
    if (height > 0)
        return width / height;
    return 0;
}

double FitWidth(double h, double w, double r)
{
    // In a box 100 high and 300 wide, ratio 0.5 gives 50.
    if (r >= 0)
        return h * r <= w ? h * r : w;
    return -r * w > h ? h / -r : w;
}

double FitHeight(double h, double w, double r)
{
    if (r < 0)
        return -r * w > h ? h : -r * w;
    return (r != 0 && h * r > w) ? w / r : h;
}
