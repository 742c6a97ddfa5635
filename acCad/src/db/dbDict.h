// "CAEP_DICT": the working drawing's dictionary of the add-in, in its named-objects dictionary.
// It holds the "VERSION_INFO" and "DWG_LENGTH_UNIT" records and four sub-dictionaries of stored
// objects keyed by name. Whatever is missing is created when it is first asked for; a dictionary
// or record that was read but that nothing lists any more (the record of the dictionary above it
// could not be read) is entered again instead.
//
// Every accessor opens directly: the caller closes what it is handed.
#pragma once

#include "arx/dbid.h"
#include "arx/status.h"

class AcDbDatabase;
class AcDbDictionary;
class CaepAnlControl;
enum class DbStoredKind : int;

inline constexpr char kCaepDictName[] = "CAEP_DICT";
inline constexpr char kVersionRecordKey[] = "VERSION_INFO";
inline constexpr char kUnitsRecordKey[] = "DWG_LENGTH_UNIT";
inline constexpr char kOptimizationModelsKey[] = "OPTIMIZATION_MODELS";
inline constexpr char kAnalysisModelsKey[] = "ANALYSIS_MODELS";
inline constexpr char kLoadCasesKey[] = "LOAD_CASES";
inline constexpr char kRestraintCasesKey[] = "RESTRAINT_CASES";

// Opens "CAEP_DICT" of the working drawing for write (read when another holds it for write),
// creating it with every entry when it is absent. Always eOk.
Acad::ErrorStatus dbGetCaepDict(AcDbDictionary*& dictionary);
// Creates "CAEP_DICT" and every missing entry; gives the working drawing's control both record
// ids and clears its current objects. A failing host call is a consistency check.
void dbCreateCaepDict(AcDbDictionary*& dictionary);
// Opens a sub-dictionary of "CAEP_DICT", creating it empty when missing; the host status.
Acad::ErrorStatus dbGetCaepSubDict(AcDbDictionary*& dictionary, const char* name, AcDb::OpenMode mode);
Acad::ErrorStatus dbGetOptimizationModelsDict(AcDbDictionary*& dictionary, AcDb::OpenMode mode);
Acad::ErrorStatus dbGetAnalysisModelsDict(AcDbDictionary*& dictionary, AcDb::OpenMode mode);
Acad::ErrorStatus dbGetLoadCasesDict(AcDbDictionary*& dictionary);
Acad::ErrorStatus dbGetRestraintCasesDict(AcDbDictionary*& dictionary);
// The key of the sub-dictionary that lists the objects of `kind`; design variables have none (a
// consistency check).
const char* dbStoredKindKey(DbStoredKind kind);

// After a read that could not read "CAEP_DICT" or one of its sub-dictionaries: every object of a
// listed kind that was read and that its kind's sub-dictionary does not list is entered there
// under its name, out of the dictionary that owned it, which goes when that empties it and nothing
// lists it. Says how many it listed again, and names each it could not (its name is taken).
void dbRelistStoredObjects(AcDbDatabase* db, const CaepAnlControl& control);

// The post-load pass over the working drawing's stored objects, in one transaction: every live
// analysis model, then every load set and restraint set, finishes its restoration (materials,
// default names, members' entities).
void dbReconcileStoredObjects();
