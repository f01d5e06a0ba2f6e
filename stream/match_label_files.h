#pragma once

class LabelFolder;
struct MatchLabels;

// The files of one schedule position; `number` is the position plus 1.
void write_match_files(LabelFolder& folder, long long number, const MatchLabels& match);
