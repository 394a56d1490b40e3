#pragma once
// A planted layering violation: the virtual drive must never use a driver.
#include "driver/cdr_driver.h"
