// FFmpeg is not linked into the program: its libraries and the few hundred they bring would be
// mapped at every start-up, long before anything plays. The functions of theirs that platform/media
// calls are defined here instead, under their own names, so the media sources call them as usual;
// each one opens the libraries on its first call (FFmpegSupport.cpp, codecLibraries) and passes
// the call on. Should the libraries be missing, each answers the way FFmpeg reports a failure
// (null, or AVERROR(ENOSYS)); media::ffmpeg::ensureInitialized() names the missing library, and
// every way into media asks it first.
//
// The definitions are hidden: a library that FFmpeg loads must never bind to these instead of
// FFmpeg's own. A function the media sources start calling is added to the list below (the link
// fails until it is); the compiler checks each one against FFmpeg's own declaration.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/display.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cerrno>
#include <limits>
#include <type_traits>

#include "platform/core/OnDemandLibraries.h"
#include "platform/media/codec/FFmpegSupport.h"

namespace media::ffmpeg {

namespace {

// What an entry point answers when its library could not be opened.
template <typename Result>
Result unavailableResult() {
    // The branches are constexpr, so only the one that fits Result is compiled; a plain if would
    // have to convert an int to AVRational or to a pointer. av_frame_alloc thus answers null,
    // av_d2q answers 0/1, whose denominator can still be divided by, and av_display_rotation_get
    // answers NaN. What remains is integers: AVERROR(ENOSYS) is negative, so a caller's test for a
    // result below zero takes it as a failure. Functions whose int is a yes or no answer the same
    // number, and avio_feof then reads as true.
    if constexpr (std::is_void_v<Result>) return;
    else if constexpr (std::is_pointer_v<Result>) return nullptr;
    else if constexpr (std::is_same_v<Result, AVRational>) return AVRational{0, 1};
    else if constexpr (std::is_floating_point_v<Result>) return std::numeric_limits<Result>::quiet_NaN();
    else return AVERROR(ENOSYS);
}

} // namespace

} // namespace media::ffmpeg

// Builds one entry point from the name of a function in media::ffmpeg that returns the libraries
// to search. For av_frame_alloc with codecLibraries it hands on media::ffmpeg::codecLibraries(), a
// null AVFrame* as the answer on failure, and the signature as given. The names are fully
// qualified because the entries are expanded at global scope, where FFmpeg declares its functions.
// The parameters and arguments each come in their own parentheses, so that their commas do not
// split them into further macro arguments; Result has no such shelter and must not contain a bare
// comma.
#define ORV_FFMPEG_ENTRY_IN(libraries, Result, name, parameters, arguments) \
    ORV_ON_DEMAND_ENTRY(media::ffmpeg::libraries(), media::ffmpeg::unavailableResult<Result>(), Result, name, parameters, arguments)
// The short form for a function that lives in one of the libraries codecLibraries() lists. A
// function from any other library needs ORV_FFMPEG_ENTRY_IN with the set that holds it, since a
// name is looked for only in the set its entry gives. Keeping the device set out of this form
// means that allocating a frame or opening a decoder does not open the capture devices' library as
// well.
#define ORV_FFMPEG_ENTRY(Result, name, parameters, arguments) ORV_FFMPEG_ENTRY_IN(codecLibraries, Result, name, parameters, arguments)

#pragma GCC visibility push(hidden)

// Each entry gives the result type, the name, the parameters as FFmpeg declares them, and the same
// parameter names again as the arguments to pass on. The compiler compares the types with FFmpeg's
// header but cannot see a wrong order among arguments of one type: swapping tb_src and tb_dst in
// av_packet_rescale_ts would still compile and rescale the wrong way. New entries belong between
// the visibility push and pop, or they would not be hidden. FFmpegSupport.cpp goes through these
// too: makeFrame() calls av_frame_alloc here, and gets null when the libraries do not open.
ORV_FFMPEG_ENTRY(int, av_channel_layout_compare, (const AVChannelLayout* chl, const AVChannelLayout* chl1), (chl, chl1))
ORV_FFMPEG_ENTRY(int, av_channel_layout_copy, (AVChannelLayout* dst, const AVChannelLayout* src), (dst, src))
ORV_FFMPEG_ENTRY(void, av_channel_layout_default, (AVChannelLayout* ch_layout, int nb_channels), (ch_layout, nb_channels))
ORV_FFMPEG_ENTRY(void, av_channel_layout_uninit, (AVChannelLayout* channel_layout), (channel_layout))
ORV_FFMPEG_ENTRY(AVRational, av_d2q, (double d, int max), (d, max))
ORV_FFMPEG_ENTRY(void, av_dict_free, (AVDictionary** m), (m))
ORV_FFMPEG_ENTRY(double, av_display_rotation_get, (const int32_t matrix[9]), (matrix))
ORV_FFMPEG_ENTRY(int, av_dict_set, (AVDictionary** pm, const char* key, const char* value, int flags), (pm, key, value, flags))
ORV_FFMPEG_ENTRY(int, av_dict_set_int, (AVDictionary** pm, const char* key, int64_t value, int flags), (pm, key, value, flags))
ORV_FFMPEG_ENTRY(int, av_find_best_stream, (AVFormatContext* ic, enum AVMediaType type, int wanted_stream_nb, int related_stream, const AVCodec** decoder_ret, int flags), (ic, type, wanted_stream_nb, related_stream, decoder_ret, flags))
ORV_FFMPEG_ENTRY(const AVInputFormat*, av_find_input_format, (const char* short_name), (short_name))
ORV_FFMPEG_ENTRY(AVFrame*, av_frame_alloc, (), ())
ORV_FFMPEG_ENTRY(AVFrame*, av_frame_clone, (const AVFrame* src), (src))
ORV_FFMPEG_ENTRY(void, av_frame_free, (AVFrame** frame), (frame))
ORV_FFMPEG_ENTRY(int, av_frame_get_buffer, (AVFrame* frame, int align), (frame, align))
ORV_FFMPEG_ENTRY(AVFrameSideData*, av_frame_get_side_data, (const AVFrame* frame, enum AVFrameSideDataType type),
                 (frame, type))
ORV_FFMPEG_ENTRY(AVFrameSideData*, av_frame_new_side_data,
                 (AVFrame* frame, enum AVFrameSideDataType type, size_t size), (frame, type, size))
ORV_FFMPEG_ENTRY(int, av_frame_make_writable, (AVFrame* frame), (frame))
ORV_FFMPEG_ENTRY(void, av_frame_move_ref, (AVFrame* dst, AVFrame* src), (dst, src))
ORV_FFMPEG_ENTRY(void, av_frame_unref, (AVFrame* frame), (frame))
ORV_FFMPEG_ENTRY(void, av_free, (void* ptr), (ptr))
ORV_FFMPEG_ENTRY(void, av_freep, (void* ptr), (ptr))
ORV_FFMPEG_ENTRY(int, av_get_bytes_per_sample, (enum AVSampleFormat sample_fmt), (sample_fmt))
ORV_FFMPEG_ENTRY(int, av_interleaved_write_frame, (AVFormatContext* s, AVPacket* pkt), (s, pkt))
ORV_FFMPEG_ENTRY(void, av_log_set_callback, (void (*callback)(void*, int, const char*, va_list)), (callback))
ORV_FFMPEG_ENTRY(void*, av_malloc, (size_t size), (size))
ORV_FFMPEG_ENTRY(void, av_max_alloc, (size_t max), (max))
ORV_FFMPEG_ENTRY(int, av_opt_get, (void* obj, const char* name, int search_flags, uint8_t** out_val), (obj, name, search_flags, out_val))
ORV_FFMPEG_ENTRY(int, av_opt_set, (void* obj, const char* name, const char* val, int search_flags), (obj, name, val, search_flags))
ORV_FFMPEG_ENTRY(AVPacket*, av_packet_alloc, (), ())
ORV_FFMPEG_ENTRY(AVPacket*, av_packet_clone, (const AVPacket* src), (src))
ORV_FFMPEG_ENTRY(void, av_packet_free, (AVPacket** pkt), (pkt))
ORV_FFMPEG_ENTRY(void, av_packet_move_ref, (AVPacket* dst, AVPacket* src), (dst, src))
ORV_FFMPEG_ENTRY(void, av_packet_rescale_ts, (AVPacket* pkt, AVRational tb_src, AVRational tb_dst), (pkt, tb_src, tb_dst))
ORV_FFMPEG_ENTRY(void, av_packet_unref, (AVPacket* pkt), (pkt))
ORV_FFMPEG_ENTRY(int, av_read_frame, (AVFormatContext* s, AVPacket* pkt), (s, pkt))
ORV_FFMPEG_ENTRY(int, av_sample_fmt_is_planar, (enum AVSampleFormat sample_fmt), (sample_fmt))
ORV_FFMPEG_ENTRY(int, av_seek_frame, (AVFormatContext* s, int stream_index, int64_t timestamp, int flags), (s, stream_index, timestamp, flags))
ORV_FFMPEG_ENTRY(uint8_t*, av_stream_get_side_data, (const AVStream* stream, enum AVPacketSideDataType type, size_t* size), (stream, type, size))
ORV_FFMPEG_ENTRY(int, av_strerror, (int errnum, char* errbuf, size_t errbuf_size), (errnum, errbuf, errbuf_size))
ORV_FFMPEG_ENTRY(int, av_write_frame, (AVFormatContext* s, AVPacket* pkt), (s, pkt))
ORV_FFMPEG_ENTRY(int, av_write_trailer, (AVFormatContext* s), (s))
ORV_FFMPEG_ENTRY(AVCodecContext*, avcodec_alloc_context3, (const AVCodec* codec), (codec))
ORV_FFMPEG_ENTRY(const AVCodec*, avcodec_find_decoder, (enum AVCodecID id), (id))
ORV_FFMPEG_ENTRY(const AVCodec*, avcodec_find_encoder, (enum AVCodecID id), (id))
ORV_FFMPEG_ENTRY(const AVCodec*, avcodec_find_encoder_by_name, (const char* name), (name))
ORV_FFMPEG_ENTRY(void, avcodec_flush_buffers, (AVCodecContext* avctx), (avctx))
ORV_FFMPEG_ENTRY(void, avcodec_free_context, (AVCodecContext** avctx), (avctx))
ORV_FFMPEG_ENTRY(int, avcodec_open2, (AVCodecContext* avctx, const AVCodec* codec, AVDictionary** options), (avctx, codec, options))
ORV_FFMPEG_ENTRY(int, avcodec_parameters_from_context, (AVCodecParameters* par, const AVCodecContext* codec), (par, codec))
ORV_FFMPEG_ENTRY(int, avcodec_parameters_to_context, (AVCodecContext* codec, const AVCodecParameters* par), (codec, par))
ORV_FFMPEG_ENTRY(int, avcodec_receive_frame, (AVCodecContext* avctx, AVFrame* frame), (avctx, frame))
ORV_FFMPEG_ENTRY(int, avcodec_receive_packet, (AVCodecContext* avctx, AVPacket* avpkt), (avctx, avpkt))
ORV_FFMPEG_ENTRY(int, avcodec_send_frame, (AVCodecContext* avctx, const AVFrame* frame), (avctx, frame))
ORV_FFMPEG_ENTRY(int, avcodec_send_packet, (AVCodecContext* avctx, const AVPacket* avpkt), (avctx, avpkt))
ORV_FFMPEG_ENTRY(AVFormatContext*, avformat_alloc_context, (), ())
ORV_FFMPEG_ENTRY(int, avformat_alloc_output_context2, (AVFormatContext** ctx, const AVOutputFormat* oformat, const char* format_name, const char* filename), (ctx, oformat, format_name, filename))
ORV_FFMPEG_ENTRY(void, avformat_close_input, (AVFormatContext** s), (s))
ORV_FFMPEG_ENTRY(int, avformat_find_stream_info, (AVFormatContext* ic, AVDictionary** options), (ic, options))
ORV_FFMPEG_ENTRY(void, avformat_free_context, (AVFormatContext* s), (s))
ORV_FFMPEG_ENTRY(int, avformat_network_init, (), ())
ORV_FFMPEG_ENTRY(AVStream*, avformat_new_stream, (AVFormatContext* s, const AVCodec* c), (s, c))
ORV_FFMPEG_ENTRY(int, avformat_open_input, (AVFormatContext** ps, const char* url, const AVInputFormat* fmt, AVDictionary** options), (ps, url, fmt, options))
ORV_FFMPEG_ENTRY(int, avformat_seek_file, (AVFormatContext* s, int stream_index, int64_t min_ts, int64_t ts, int64_t max_ts, int flags), (s, stream_index, min_ts, ts, max_ts, flags))
ORV_FFMPEG_ENTRY(int, avformat_write_header, (AVFormatContext* s, AVDictionary** options), (s, options))
ORV_FFMPEG_ENTRY(AVIOContext*, avio_alloc_context, (unsigned char* buffer, int buffer_size, int write_flag, void* opaque, int (*read_packet)(void* opaque, uint8_t* buf, int buf_size), int (*write_packet)(void* opaque, uint8_t* buf, int buf_size), int64_t (*seek)(void* opaque, int64_t offset, int whence)), (buffer, buffer_size, write_flag, opaque, read_packet, write_packet, seek))
ORV_FFMPEG_ENTRY(int, avio_closep, (AVIOContext** s), (s))
ORV_FFMPEG_ENTRY(void, avio_context_free, (AVIOContext** s), (s))
ORV_FFMPEG_ENTRY(int, avio_feof, (AVIOContext* s), (s))
ORV_FFMPEG_ENTRY(void, avio_flush, (AVIOContext* s), (s))
ORV_FFMPEG_ENTRY(int, avio_open, (AVIOContext** s, const char* url, int flags), (s, url, flags))
ORV_FFMPEG_ENTRY(int, swr_alloc_set_opts2, (struct SwrContext** ps, AVChannelLayout* out_ch_layout, enum AVSampleFormat out_sample_fmt, int out_sample_rate, AVChannelLayout* in_ch_layout, enum AVSampleFormat in_sample_fmt, int in_sample_rate, int log_offset, void* log_ctx), (ps, out_ch_layout, out_sample_fmt, out_sample_rate, in_ch_layout, in_sample_fmt, in_sample_rate, log_offset, log_ctx))
ORV_FFMPEG_ENTRY(int, swr_convert, (struct SwrContext* s, uint8_t** out, int out_count, const uint8_t** in, int in_count), (s, out, out_count, in, in_count))
ORV_FFMPEG_ENTRY(void, swr_free, (struct SwrContext** s), (s))
ORV_FFMPEG_ENTRY(int, swr_get_out_samples, (struct SwrContext* s, int in_samples), (s, in_samples))
ORV_FFMPEG_ENTRY(int, swr_init, (struct SwrContext* s), (s))
ORV_FFMPEG_ENTRY(void, sws_freeContext, (struct SwsContext* swsContext), (swsContext))
ORV_FFMPEG_ENTRY(struct SwsContext*, sws_getCachedContext, (struct SwsContext* context, int srcW, int srcH, enum AVPixelFormat srcFormat, int dstW, int dstH, enum AVPixelFormat dstFormat, int flags, SwsFilter* srcFilter, SwsFilter* dstFilter, const double* param), (context, srcW, srcH, srcFormat, dstW, dstH, dstFormat, flags, srcFilter, dstFilter, param))
ORV_FFMPEG_ENTRY(struct SwsContext*, sws_getContext, (int srcW, int srcH, enum AVPixelFormat srcFormat, int dstW, int dstH, enum AVPixelFormat dstFormat, int flags, SwsFilter* srcFilter, SwsFilter* dstFilter, const double* param), (srcW, srcH, srcFormat, dstW, dstH, dstFormat, flags, srcFilter, dstFilter, param))
ORV_FFMPEG_ENTRY(int, sws_scale, (struct SwsContext* c, const uint8_t* const srcSlice[], const int srcStride[], int srcSliceY, int srcSliceH, uint8_t* const dst[], const int dstStride[]), (c, srcSlice, srcStride, srcSliceY, srcSliceH, dst, dstStride))

// The capture devices' input formats come from a library of their own, opened only for them.
ORV_FFMPEG_ENTRY_IN(deviceLibraries, void, avdevice_register_all, (), ())

#pragma GCC visibility pop

#undef ORV_FFMPEG_ENTRY
#undef ORV_FFMPEG_ENTRY_IN
