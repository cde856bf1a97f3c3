// audio_pacer OUTPUT BYTES_PER_SECOND: copies standard input to OUTPUT no faster than the given
// rate. ALSA's "file" plugin pipes into it so that a null device, which would otherwise take
// samples as fast as they come, plays at the real rate.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  FILE* out = fopen(argv[1], "wb");
  const double rate = atof(argv[2]);
  if (!out || rate <= 0) return 2;
  const auto start = std::chrono::steady_clock::now();
  char buffer[2048];
  long long total = 0;
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) break;
    fwrite(buffer, 1, static_cast<size_t>(n), out);
    total += n;
    std::this_thread::sleep_until(start + std::chrono::duration<double>(static_cast<double>(total) / rate));
  }
  fclose(out);
  return 0;
}
