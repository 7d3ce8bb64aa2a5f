#include <cstdio>

int main() {
  std::puts("popit");
  return 0;
}
