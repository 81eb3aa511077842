#pragma once

#include "harvest/seam/ControlSnapshot.h"

#include <QJsonObject>

namespace harvest {

// The two stored forms of a run's inputs (its control snapshot): the journal's
// run record and the report's "inputs" object. Later runs read both (a
// continuation reads the journal; a comparison looks for earlier harvests of
// the same key list), so each keeps its own key names for good:
//
//   field           journal          report
//   keyLines        keys             keyPhrases
//   subjectLines    subjects         subjectWords
//   filterKeys2     filterSubjects   subjectFilter
//   intervalSeconds interval         intervalSeconds
//   the filters     structured, notStructured, fz44, fz223, fz94, yearFrom, yearTo (both)
enum class InputsFormat { Journal, Report };

// The inputs as the format writes them.
QJsonObject inputsJson(const ControlSnapshot& inputs, InputsFormat format);

// The inputs as the format wrote them into object (other keys are ignored). A
// key that is missing or holds a value of another type gives the field's
// default.
ControlSnapshot inputsFromJson(const QJsonObject& object, InputsFormat format);

}  // namespace harvest
