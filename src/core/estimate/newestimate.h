#pragma once

#include "journal/estimateheader.h"
#include "presets.h"

#include <optional>

class Database;

// Where the content of a new estimate comes from: its root line alone, a copy of another
// estimate's lines and coefficients, or a template's.
struct NewEstimateSource
{
    int smetaId = 0;  // a copy of this estimate
    Preset preset;    // or the content of this template, as the list of templates showed it (Id 0: none)
};

namespace NewEstimate {

// Saves a new estimate, in one transaction: its header with the next free key, and its content.
// A crash or a failure leaves no header without content and no content without a header.
// proposedNumber is the number the header dialog proposed; when the header still carries it, the
// estimate takes the next free number at the moment of saving, so that two workstations creating
// estimates at once do not both take it. A number the user typed is kept as typed. Returns the key.
int create(Database &db, EstimateHeader header, const NewEstimateSource &source,
           std::optional<int> proposedNumber = std::nullopt);

// The root line every estimate has: Id 1, "Смета", Price 0, Koef and KoefOut 1, IdOrder 1.
void insertRoot(Database &db, int smetaId);

} // namespace NewEstimate
