#include "effects/EffectState.h"
