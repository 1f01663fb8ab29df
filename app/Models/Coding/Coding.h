#pragma once

// The decoding toolkit every record file includes. See JsonObjectReader.h for how a record reads
// and JsonObjectWriter.h for how one writes.
#include "Models/Coding/DecodeError.h"
#include "Models/Coding/DecodeOptions.h"
#include "Models/Coding/JsonDocument.h"
#include "Models/Coding/JsonKinds.h"
#include "Models/Coding/JsonObjectReader.h"
#include "Models/Coding/JsonObjectWriter.h"
#include "Models/Coding/PagedResponse.h"
