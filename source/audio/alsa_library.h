// ALSA's library, opened once on first use and shared by the two output streams: PortAudio's
// (which runs on it and needs its diagnostics silenced) and the plain ALSA stream. Internal to
// audio/; the only header that includes ALSA's.
#pragma once

#include <alsa/asoundlib.h>

// The ALSA functions renv calls, resolved from the versioned library.
struct AlsaFunctions {
  decltype(&::snd_lib_error_set_handler) lib_error_set_handler;
  decltype(&::snd_card_next) card_next;
  decltype(&::snd_config_update) config_update;
  decltype(&::snd_config_search) config_search;
  snd_config_t** config;  // the variable snd_config
  decltype(&::snd_pcm_open) pcm_open;
  decltype(&::snd_pcm_close) pcm_close;
  decltype(&::snd_pcm_hw_params_malloc) hw_params_malloc;
  decltype(&::snd_pcm_hw_params_free) hw_params_free;
  decltype(&::snd_pcm_hw_params_any) hw_params_any;
  decltype(&::snd_pcm_hw_params_set_access) hw_params_set_access;
  decltype(&::snd_pcm_hw_params_set_format) hw_params_set_format;
  decltype(&::snd_pcm_hw_params_set_channels) hw_params_set_channels;
  decltype(&::snd_pcm_hw_params_set_rate) hw_params_set_rate;
  decltype(&::snd_pcm_hw_params_set_period_size_near) hw_params_set_period_size_near;
  decltype(&::snd_pcm_hw_params_set_buffer_size_near) hw_params_set_buffer_size_near;
  decltype(&::snd_pcm_hw_params) hw_params;
  decltype(&::snd_pcm_sw_params_malloc) sw_params_malloc;
  decltype(&::snd_pcm_sw_params_free) sw_params_free;
  decltype(&::snd_pcm_sw_params_current) sw_params_current;
  decltype(&::snd_pcm_sw_params_set_start_threshold) sw_params_set_start_threshold;
  decltype(&::snd_pcm_sw_params) sw_params;
  decltype(&::snd_pcm_prepare) pcm_prepare;
  decltype(&::snd_pcm_writei) pcm_writei;
  decltype(&::snd_pcm_wait) pcm_wait;
  decltype(&::snd_pcm_recover) pcm_recover;
  decltype(&::snd_pcm_drop) pcm_drop;
};

extern AlsaFunctions gAlsa;

// Opens the library on the first call and silences its error handler (its diagnostics are not the
// program's output); later calls return the first answer. A missing library is reported once on
// standard error as "no sound".
bool AUD_OpenAlsa();

// The consequence named on standard error when the sound libraries are missing.
inline constexpr const char* kAudNoSound = "no sound: sound and music loads give 0";
