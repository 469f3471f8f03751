/*
 * Sets a correction record to the identity; a new record needs this because its saturation factors
 * have no default values.
 */
#include "core/colour/colorcorrection.h"

void ResetColorCorrection(ColorCorrection& params)
{
    for (auto& row : params.SatFactors)
        for (double& factor : row)
            factor = 1.0;
    for (ChannelCurve& curve : params.Curves)
        curve = ChannelCurve {};
}

ColorCorrection NeutralColorCorrection()
{
    ColorCorrection params;
    ResetColorCorrection(params);
    return params;
}
