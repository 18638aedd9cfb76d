#include "app/startup/process_startup.h"

int main() {
  return app::RunProgram();
}
