#pragma once
// The colour correction a run from the command line prints through: the one of a colour
// definition file (--colour FILE, over a fresh correction: the file alone decides), the one saved
// at the last exit (--colour-correction, restored as the start restores it), or none.
#include "app/commandline.h"
#include "core/colour/colorcorrection.h"

#include <QString>

// Sets Out to the correction the options ask for (the identity when they ask for none). False,
// with the German reason naming the file in Error, when the colour file is missing, unreadable
// or no colour definition, or when the saved settings cannot be read: nothing must be printed
// then.
bool BatchColorCorrection(const BatchOptions& options, ColorCorrection& out, QString* error);
