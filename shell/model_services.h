#pragma once
// The application's answers to what the model asks of it (items/item_services.h and the like),
// installed at start-up before anything runs and taken away at the end. Tests of the model that
// count on the application's answers install them the same way.

void InstallModelServices();
void UninstallModelServices();
