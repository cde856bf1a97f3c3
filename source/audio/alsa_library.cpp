// ALSA's library opened on first use; see alsa_library.h.
#include "audio/alsa_library.h"

#include "common/dynamic_library.h"

// Resolves ALSA's functions at run time into one shared table, gAlsa, so that callers reach the
// library through pointers instead of linking to it. The table starts out all null; AUD_OpenAlsa
// must return true before anything is called through it. The first call's outcome is kept in
// sLibrary and decides every later answer.
AlsaFunctions gAlsa{};

namespace {

// kMissing is kept apart from kNotOpened so that a failed attempt is remembered and not repeated.
enum class Library { kNotOpened, kOpen, kMissing };
Library sLibrary = Library::kNotOpened;

// Must keep the variadic signature of ALSA's error handler type; the empty body discards each
// message.
void SilentAlsaHandler(const char*, int, const char*, int, const char*, ...) {}

// The cast lets fields of different pointer types share one table, but it also hides a mismatch
// from the compiler: each name must belong to the field beside it.
#define RENV_ALSA_SYMBOL(field, name) {name, reinterpret_cast<void**>(&gAlsa.field)}

}  // namespace

bool AUD_OpenAlsa() {
  if (sLibrary != Library::kNotOpened) return sLibrary == Library::kOpen;
  const renv::LibrarySymbol symbols[] = {
      RENV_ALSA_SYMBOL(lib_error_set_handler, "snd_lib_error_set_handler"),
      RENV_ALSA_SYMBOL(card_next, "snd_card_next"),
      RENV_ALSA_SYMBOL(config_update, "snd_config_update"),
      RENV_ALSA_SYMBOL(config_search, "snd_config_search"),
      RENV_ALSA_SYMBOL(config, "snd_config"),
      RENV_ALSA_SYMBOL(pcm_open, "snd_pcm_open"),
      RENV_ALSA_SYMBOL(pcm_close, "snd_pcm_close"),
      RENV_ALSA_SYMBOL(hw_params_malloc, "snd_pcm_hw_params_malloc"),
      RENV_ALSA_SYMBOL(hw_params_free, "snd_pcm_hw_params_free"),
      RENV_ALSA_SYMBOL(hw_params_any, "snd_pcm_hw_params_any"),
      RENV_ALSA_SYMBOL(hw_params_set_access, "snd_pcm_hw_params_set_access"),
      RENV_ALSA_SYMBOL(hw_params_set_format, "snd_pcm_hw_params_set_format"),
      RENV_ALSA_SYMBOL(hw_params_set_channels, "snd_pcm_hw_params_set_channels"),
      RENV_ALSA_SYMBOL(hw_params_set_rate, "snd_pcm_hw_params_set_rate"),
      RENV_ALSA_SYMBOL(hw_params_set_period_size_near, "snd_pcm_hw_params_set_period_size_near"),
      RENV_ALSA_SYMBOL(hw_params_set_buffer_size_near, "snd_pcm_hw_params_set_buffer_size_near"),
      RENV_ALSA_SYMBOL(hw_params, "snd_pcm_hw_params"),
      RENV_ALSA_SYMBOL(sw_params_malloc, "snd_pcm_sw_params_malloc"),
      RENV_ALSA_SYMBOL(sw_params_free, "snd_pcm_sw_params_free"),
      RENV_ALSA_SYMBOL(sw_params_current, "snd_pcm_sw_params_current"),
      RENV_ALSA_SYMBOL(sw_params_set_start_threshold, "snd_pcm_sw_params_set_start_threshold"),
      RENV_ALSA_SYMBOL(sw_params, "snd_pcm_sw_params"),
      RENV_ALSA_SYMBOL(pcm_prepare, "snd_pcm_prepare"),
      RENV_ALSA_SYMBOL(pcm_writei, "snd_pcm_writei"),
      RENV_ALSA_SYMBOL(pcm_wait, "snd_pcm_wait"),
      RENV_ALSA_SYMBOL(pcm_recover, "snd_pcm_recover"),
      RENV_ALSA_SYMBOL(pcm_drop, "snd_pcm_drop"),
  };
  if (!renv::OpenLibrary("libasound.so.2", symbols, kAudNoSound)) {
    sLibrary = Library::kMissing;
    return false;
  }
  // Only possible after OpenLibrary has succeeded, since this call itself goes through gAlsa.
  gAlsa.lib_error_set_handler(SilentAlsaHandler);
  sLibrary = Library::kOpen;
  return true;
}
