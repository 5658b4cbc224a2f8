#pragma once

#include "catalogue/resort.h"

namespace melodrion {

class FrmIstoriki;

// Binds back-up, re-sort and media counting to the record window.
void installMaintenance(FrmIstoriki& w);

// The record window's maintenance commands.
void countMedia(FrmIstoriki& w);
void resortCatalogue(FrmIstoriki& w, SortBy by);
void backUp(FrmIstoriki& w);

// The re-sort jobs, started by bare name from the working directory.
constexpr const char* ComposerJob = "ndxcomp.bat";
constexpr const char* IdentityJob = "ndxid.bat";

} // namespace melodrion
