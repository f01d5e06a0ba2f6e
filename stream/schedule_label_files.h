#pragma once

#include <vector>

class LabelFolder;
struct MatchLabels;

// The schedule files, each covering every match in schedule order.
void write_schedule_files(LabelFolder& folder, const std::vector<MatchLabels>& schedule);
