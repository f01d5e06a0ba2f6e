#include <iostream>

int main() {
  std::cout << "Zentrel: start-up is being built.\n";
  return 0;
}
