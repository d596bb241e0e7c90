// The tab "App应用": the packages of the selected device in the report list,
// their launcher activities on request, and starting the package of a row
// by a double-click.
//
// A listing and a class fill both change the list, so each new one replaces
// the one before: the older one is asked to stop and writes nothing more.
// Every write happens in one turn of the user-interface thread that first
// checks that its worker has not been replaced, so rows of an older listing
// never mix into a newer one; a class is written only into a row that still
// holds the package it was looked up for.
#pragma once

#include "platform/workers.h"

void fillAllPackages(int deviceIndex);
void fillThirdPartyPackages(int deviceIndex);
void fillSystemPackages(int deviceIndex);
void fillLauncherActivities(int deviceIndex);
void startSelectedApp(int deviceIndex);

// The latest listing or class fill, and the latest start; empty before the
// first. UI thread.
const Worker& packageListWorker();
const Worker& appStartWorker();
