#include <cstdio>

int main(int, char**) {
  std::puts("usage: roomserver [--port N] [--bind ADDRESS] [--app-id ID]... [--max-users N] [--log-level LEVEL]");
  return 0;
}
