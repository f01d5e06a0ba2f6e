#pragma once

#include <string>

class Tournament;

// Turns the store's relative default paths into paths inside `data_folder`
// (resolved once by start-up and passed in). Creates and tests nothing.
void setup(Tournament& tournament, const std::string& data_folder);
