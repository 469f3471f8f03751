/*
 * Picks the larger of two values; if either is NaN, a.
 */
#include "core/layout/pagegeometry.h"

double MaxOf(double a, double b)
{
    return b > a ? b : a;
}
