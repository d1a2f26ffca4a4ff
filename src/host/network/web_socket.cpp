/*
 * Carries one page's messages over a chain of asio operations: the handshake, then one read after
 * another, with queued writes going out one at a time beside them. The handlers run when the owner
 * polls the context, and each holds a bare pointer to this object. operations_ counts those still
 * to come, so the owner must keep the object until done() is true. A broken connection goes
 * through fail, which tells the owner; close, which the owner calls itself, does not.
 */
#include "host/network/web_socket.h"

#include <sys/socket.h>

#include <boost/asio/buffer.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/websocket.hpp>

#include "host/network/web_messages.h"
#include "pc/machine.h"

namespace host::web {

namespace {

namespace asio = boost::asio;
namespace websocket = boost::beast::websocket;
using tcp = asio::ip::tcp;

// Messages waiting for a page that does not read: beyond them it goes.
constexpr size_t kMaxOutgoing = 256;

// asio has to be told the address family of a descriptor it did not open. If the system cannot
// say, IPv4 is assumed.
tcp protocol_of(int fd) {
  sockaddr_storage a{};
  socklen_t length = sizeof a;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) == 0 && a.ss_family == AF_INET6) return tcp::v6();
  return tcp::v4();
}

}  // namespace

PageSocket::PageSocket(asio::io_context& io, pc::Machine& machine, int fd, const HttpRequest& request,
                       Events& events)
    : machine_(machine), events_(events), ws_(io), request_(request), fd_(fd) {
  boost::system::error_code ec;
  ws_.next_layer().assign(protocol_of(fd), fd, ec);
  // asio has not taken the descriptor, so it is closed here. No event is sent: the owner must look
  // at closed() after construction, as open_page does.
  if (ec) {
    ::close(fd);
    fd_ = -1;
    closed_ = true;
    return;
  }
  ws_.next_layer().non_blocking(true, ec);
  // The handshake within the HTTP server's own time for a request's head;
  // a page that has gone without a word is found by its missing pong.
  websocket::stream_base::timeout limits{};
  limits.handshake_timeout = std::chrono::seconds(10);
  limits.idle_timeout = std::chrono::seconds(30);
  limits.keep_alive_pings = true;
  ws_.set_option(limits);
  ws_.read_message_max(kMaxMessage);
  ws_.set_option(websocket::stream_base::decorator(
      [](websocket::response_type& response) { response.set(boost::beast::http::field::server, "Tovril"); }));
  machine_.add_source(this);
  ++operations_;
  ws_.async_accept(request_, [this](boost::system::error_code error) {
    --operations_;
    request_ = {};
    if (error || closed_) return fail();
    // Messages sent during the handshake have only been queued; the write_next below starts them
    // off.
    open_ = true;
    read_next();
    write_next();
  });
}

PageSocket::~PageSocket() {
  if (fd_ >= 0) machine_.remove_source(this);
}

int PageSocket::fd() const { return closed_ ? -1 : fd_; }

void PageSocket::read_next() {
  ++operations_;
  ws_.async_read(incoming_, [this](boost::system::error_code error, size_t) {
    --operations_;
    if (error || closed_) return fail();
    std::string text = boost::beast::buffers_to_string(incoming_.data());
    incoming_.consume(incoming_.size());
    events_.message(*this, std::move(text));
    // The owner may have closed this socket while handling the message, for instance when an
    // answer overfilled the queue.
    if (!closed_) read_next();
  });
}

void PageSocket::send(std::string text) {
  if (closed_) return;
  // The message being written still counts, as it leaves the queue only once it is sent.
  if (outgoing_.size() >= kMaxOutgoing) return fail();
  outgoing_.push_back(std::move(text));
  write_next();
}

void PageSocket::write_next() {
  // The stream allows one write at a time. The text under way stays at the front of the deque
  // until its handler runs, since asio reads from it in place; adding at the back does not move
  // it.
  if (!open_ || writing_ || closed_ || outgoing_.empty()) return;
  writing_ = true;
  ++operations_;
  ws_.text(true);
  ws_.async_write(asio::buffer(outgoing_.front()), [this](boost::system::error_code error, size_t) {
    --operations_;
    writing_ = false;
    if (error || closed_) return fail();
    outgoing_.pop_front();
    write_next();
  });
}

// The handlers of cancelled operations also end up here after a close, and the test keeps the
// owner from being told twice.
void PageSocket::fail() {
  if (closed_) return;
  close();
  events_.closed(*this);
}

void PageSocket::close() {
  if (closed_) return;
  closed_ = true;
  // Taken off the machine's sources before the descriptor is closed, since the system may give the
  // same number to another connection.
  if (fd_ >= 0) machine_.remove_source(this);
  // Whatever asio still has under way ends now, as cancelled.
  boost::system::error_code ignored;
  ws_.next_layer().shutdown(tcp::socket::shutdown_both, ignored);
  ws_.next_layer().close(ignored);
  fd_ = -1;
}

}  // namespace host::web
