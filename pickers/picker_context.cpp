/*
 * Defines the single zero-initialised record that the picker code shares.
 */
#include "pickers/picker_context.h"

PickerContext pickerContext;
