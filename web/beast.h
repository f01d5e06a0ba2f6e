#pragma once

// Boost 1.74's asio/awaitable.hpp uses std::exchange without including
// <utility>; with g++ 12 in C++20 every Beast include fails unless it comes first.
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using tcp = boost::asio::ip::tcp;
