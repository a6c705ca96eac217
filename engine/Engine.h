#pragma once
// The collage engine, GUI-free: options, photo preparation, shape placement
// and the shape collage. Everything here may run off the user-interface
// thread; see ShapeCollage.h for the order of a creation.

#include "engine/CollageControl.h"
#include "engine/CollageOptions.h"
#include "engine/CollagePlan.h"
#include "engine/EdgeDetector.h"
#include "engine/LayerCompositor.h"
#include "engine/PhotoFrame.h"
#include "engine/PhotoSource.h"
#include "engine/PhotoTreatment.h"
#include "engine/Resampler.h"
#include "engine/Rotation.h"
#include "engine/ShapeCollage.h"
#include "engine/ShapePlacement.h"
#include "engine/SoftShadow.h"
