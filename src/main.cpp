#include "platform/core/Log.h"

int main(int argc, char** argv) {
    carrom::Log::Info("[App] carrom starting");
    return 0;
}
