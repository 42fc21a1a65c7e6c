// The volume writer's events: its questions through the event dispatch, which names the volume first and
// asks the handler or the observer; the directory rebound to a replaced stream.
#include "engine/BaseArchiver.h"
#include "engine/EventDispatch.h"

namespace sorvel {

TVolumeEventSink TBaseArchiver::VolumeEvents() {
    TVolumeEventSink sink;
    sink.AskVolume = [this](TVolumeQuestion Question, int32_t Number, std::string& Name) {
        return m_events->RequestVolume(Question, Number, Name);
    };
    sink.LastVolumeName = [this] { return BuildVolumeName(m_file.FileName, -1); };
    sink.StreamReplaced = [this](TStream& Stream) {
        if (m_dirManager) m_dirManager->RebindStream(Stream);
    };
    return sink;
}

}  // namespace sorvel
