#pragma once
// The toy under creation. So far only its own audio output, which previews
// a picked sound; the painting and the save are built on this class.
#include "platform/Audio.h"
#include "platform/Component.h"

class AllCreatingPops : public engine::Component {
 public:
  POPIT_COMPONENT(AllCreatingPops)
  void inspect(engine::Inspector& out) const override;

  engine::Ref<engine::AudioSource> audio_source;
};
