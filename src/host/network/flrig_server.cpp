/*
 * Answers XML-RPC calls that arrive as HTTP POSTs. A parsed call becomes a plan: one that already
 * holds its result is answered at once, otherwise its requests go to a control-port session kept
 * for the connection. after_pass gathers the answers and replies once they are complete. The three
 * handlers meet in clients_, which holds a connection's session and pending call.
 */
#include "host/network/flrig_server.h"

#include <boost/beast/http/field.hpp>
#include <boost/beast/http/verb.hpp>

#include "host/network/flrig_xml.h"
#include "host/network/tcp_listen.h"
#include "state/station.h"

namespace host {

namespace http = boost::beast::http;
using control::flrig::Result;

std::unique_ptr<FlrigServer> FlrigServer::open(Station& station, const ListenAddress& address, std::string& problem) {
  std::unique_ptr<FlrigServer> server(new FlrigServer(station));
  FlrigServer* self = server.get();
  server->http_ = HttpServer::open(
      station, address.host, address.port, {},
      [self](ConnectionId id, const HttpRequest& request, const std::string&, bool) { self->on_request(id, request); },
      problem);
  if (server->http_ == nullptr) return nullptr;
  server->http_->on_closed([self](ConnectionId id) { self->on_closed(id); });
  start_watching_passes(self);
  return server;
}

FlrigServer::FlrigServer(Station& station) : station_(station) {}

// Also runs when open fails, hence the check of http_. The pass watch and the close handler go
// first, so that neither reaches clients_ while its sessions are being closed.
FlrigServer::~FlrigServer() {
  stop_watching_passes(this);
  if (http_ != nullptr) http_->on_closed(nullptr);
  for (auto& [id, client] : clients_) {
    if (client.session >= 0) control::close_session(station_, client.session);
  }
  http_.reset();
}

void FlrigServer::on_request(ConnectionId id, const HttpRequest& request) {
  // flrig takes a call at any path; a call is a POST.
  if (request.method() != http::verb::post) {
    HttpResponse refused{http::status::method_not_allowed, request.version()};
    refused.set(http::field::allow, "POST");
    refused.set(http::field::content_type, "text/plain");
    refused.body() = "XML-RPC calls are POSTed\n";
    http_->respond(id, std::move(refused));
    return;
  }
  std::string problem;
  std::optional<control::flrig::Call> call = parse_flrig_call(request.body(), problem);
  if (!call) {
    respond(id, Result::failure(control::flrig::kFaultNotXmlRpc, problem));
    return;
  }
  control::flrig::Plan plan = control::flrig::plan_call(station_, std::move(*call));
  if (plan.ready) {
    respond(id, *plan.ready);
    return;
  }
  // The entry and its session come with the first call that needs requests, and later calls use
  // them again. If no session is free, it stays negative and the next call tries anew.
  Client& client = clients_[id];
  if (client.session < 0) client.session = control::open_session(station_, control::Protocol::values);
  if (client.session < 0) {
    respond(id, Result::failure(control::kNotAvailable, "every place of the control port is taken"));
    return;
  }
  client.plan = std::move(plan);
  client.answers.clear();
  client.waiting = true;
  const control::SessionId session = client.session;
  // Copied because submit takes its requests by move, while after_pass needs the plan's own list
  // to count the answers and finish the call.
  std::vector<control::Request> requests = client.plan.requests;
  for (control::Request& r : requests) control::submit(station_, session, std::move(r));
  after_pass(false);
}

void FlrigServer::after_pass(bool) {
  std::vector<ConnectionId> waiting;
  for (auto& [id, client] : clients_) {
    if (client.waiting) waiting.push_back(id);
  }
  // Each id is looked up again, since a connection closed during respond loses its entry, and an
  // iterator kept over clients_ would dangle.
  for (ConnectionId id : waiting) {
    auto it = clients_.find(id);
    if (it == clients_.end()) continue;
    Client& client = it->second;
    for (control::Answer& a : control::take_answers(station_, client.session)) client.answers.push_back(std::move(a));
    // With three requests and two answers so far, the two are kept and the call waits for a later
    // pass.
    if (client.answers.size() < client.plan.requests.size()) continue;
    client.waiting = false;
    Result result = control::flrig::finish_call(station_, client.plan, client.answers);
    respond(id, result);
  }
}

void FlrigServer::respond(ConnectionId id, const Result& result) {
  // A fault goes out with status 200 too, as XML-RPC carries it in the body; 11 is Beast's number
  // for HTTP/1.1.
  HttpResponse response{http::status::ok, 11};
  response.set(http::field::content_type, "text/xml");
  response.body() = flrig_response(result);
  http_->respond(id, std::move(response));
}

void FlrigServer::on_closed(ConnectionId id) {
  auto it = clients_.find(id);
  // A connection whose calls never needed requests has no entry.
  if (it == clients_.end()) return;
  // The session goes with its connection: a transmitter it keyed is let go.
  if (it->second.session >= 0) control::close_session(station_, it->second.session);
  clients_.erase(it);
}

std::unique_ptr<FlrigServer> start_flrig_port(Station& station, const ListenAddress& address) {
  std::string problem;
  std::unique_ptr<FlrigServer> server = FlrigServer::open(station, address, problem);
  if (!tell_listening(server != nullptr, "--flrig: ", address.host, address.port, problem)) return nullptr;
  return server;
}

}  // namespace host
