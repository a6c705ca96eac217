#include "engine/CollageOptions.h"
